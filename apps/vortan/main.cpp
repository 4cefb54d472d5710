#include "Startup.h"

int main(int argc, char** argv)
{
    return vortan::RunVortan(argc, argv);
}
