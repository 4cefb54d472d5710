#include "cli/Cli.h"

int main(int argc, char** argv)
{
    return vortan::cli::Main(argc, argv);
}
