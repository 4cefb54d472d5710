#include "BlockLoops.h"

#include <cassert>

// The loops are written plainly for the optimizer to vectorize; each path compiles the same
// bodies, inlined, for its own instruction set.
#if defined(__x86_64__) && defined(__GNUC__)
#define VORTAN_HAS_AVX2_PATH 1
#define VORTAN_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define VORTAN_HAS_AVX2_PATH 0
#endif
#define VORTAN_ALWAYS_INLINE inline __attribute__((always_inline))

namespace vortan {

namespace {

VORTAN_ALWAYS_INLINE void XorConstantBody(std::uint8_t* block, std::size_t count, std::uint8_t mask)
{
    for (std::size_t i = 0; i < count; ++i) {
        block[i] ^= mask;
    }
}

VORTAN_ALWAYS_INLINE void AddConstantBody(std::uint8_t* block, std::size_t count, std::uint8_t addend)
{
    for (std::size_t i = 0; i < count; ++i) {
        block[i] = static_cast<std::uint8_t>(block[i] + addend);
    }
}

VORTAN_ALWAYS_INLINE void XorStreamBody(std::uint8_t* block, std::size_t count, const std::uint8_t* stream)
{
    for (std::size_t i = 0; i < count; ++i) {
        block[i] ^= stream[i];
    }
}

VORTAN_ALWAYS_INLINE void AddLinearBody(std::uint8_t* block, std::size_t count, const std::uint8_t* base,
                                        const std::uint8_t* factor)
{
    std::uint8_t n = 1;
    for (std::size_t i = 0; i < count; ++i, ++n) {
        block[i] = static_cast<std::uint8_t>(block[i] + base[i] + factor[i] * n);
    }
}

VORTAN_ALWAYS_INLINE void SubtractLinearBody(std::uint8_t* block, std::size_t count, const std::uint8_t* base,
                                             const std::uint8_t* factor)
{
    std::uint8_t n = 1;
    for (std::size_t i = 0; i < count; ++i, ++n) {
        block[i] = static_cast<std::uint8_t>(block[i] - base[i] - factor[i] * n);
    }
}

namespace portable {

void XorConstant(std::uint8_t* block, std::size_t count, std::uint8_t mask)
{
    XorConstantBody(block, count, mask);
}

void AddConstant(std::uint8_t* block, std::size_t count, std::uint8_t addend)
{
    AddConstantBody(block, count, addend);
}

void XorStream(std::uint8_t* block, std::size_t count, const std::uint8_t* stream)
{
    XorStreamBody(block, count, stream);
}

void AddLinear(std::uint8_t* block, std::size_t count, const std::uint8_t* base, const std::uint8_t* factor)
{
    AddLinearBody(block, count, base, factor);
}

void SubtractLinear(std::uint8_t* block, std::size_t count, const std::uint8_t* base, const std::uint8_t* factor)
{
    SubtractLinearBody(block, count, base, factor);
}

constexpr BlockLoops Loops = {XorConstant, AddConstant, XorStream, AddLinear, SubtractLinear};

} // namespace portable

#if VORTAN_HAS_AVX2_PATH
namespace avx2 {

VORTAN_TARGET_AVX2 void XorConstant(std::uint8_t* block, std::size_t count, std::uint8_t mask)
{
    XorConstantBody(block, count, mask);
}

VORTAN_TARGET_AVX2 void AddConstant(std::uint8_t* block, std::size_t count, std::uint8_t addend)
{
    AddConstantBody(block, count, addend);
}

VORTAN_TARGET_AVX2 void XorStream(std::uint8_t* block, std::size_t count, const std::uint8_t* stream)
{
    XorStreamBody(block, count, stream);
}

VORTAN_TARGET_AVX2 void AddLinear(std::uint8_t* block, std::size_t count, const std::uint8_t* base,
                                  const std::uint8_t* factor)
{
    AddLinearBody(block, count, base, factor);
}

VORTAN_TARGET_AVX2 void SubtractLinear(std::uint8_t* block, std::size_t count, const std::uint8_t* base,
                                       const std::uint8_t* factor)
{
    SubtractLinearBody(block, count, base, factor);
}

constexpr BlockLoops Loops = {XorConstant, AddConstant, XorStream, AddLinear, SubtractLinear};

} // namespace avx2
#endif

} // namespace

bool IsCodePathSupported(CodePath path)
{
    switch (path) {
    case CodePath::Portable:
        return true;
    case CodePath::Avx2:
#if VORTAN_HAS_AVX2_PATH
        return __builtin_cpu_supports("avx2") != 0;
#else
        return false;
#endif
    }
    return false;
}

CodePath BestCodePath()
{
    static const CodePath best = IsCodePathSupported(CodePath::Avx2) ? CodePath::Avx2 : CodePath::Portable;
    return best;
}

const BlockLoops& LoopsFor(CodePath path)
{
    assert(IsCodePathSupported(path));
#if VORTAN_HAS_AVX2_PATH
    if (path == CodePath::Avx2) {
        return avx2::Loops;
    }
#endif
    return portable::Loops;
}

} // namespace vortan
