// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Throughput of the scramble kernels over data already in memory, without any file traffic: the
// upper bound a file job can reach. Run by hand, e.g.
//   build-bench/bench/vortan-bench-kernels --benchmark_min_time=1

#include "scramble/ScrambleKind.h"
#include "scramble/Transform.h"

#include <benchmark/benchmark.h>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t ChunkSize = std::size_t{1} << 20; // 1 MiB, a typical read of a file job
constexpr std::size_t ShortKeyLength = 16;

std::vector<std::uint8_t> RandomBytes(std::size_t count, std::uint32_t seed)
{
    std::mt19937 engine(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> bytes(count);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(byte(engine));
    }
    return bytes;
}

std::string RandomKeyBytes(std::size_t length, std::uint32_t seed)
{
    const std::vector<std::uint8_t> bytes = RandomBytes(length, seed);
    return std::string(bytes.begin(), bytes.end());
}

const char* KindName(vortan::ScrambleKind kind)
{
    switch (kind) {
    case vortan::ScrambleKind::SimpleCS:
        return "simple-cs";
    case vortan::ScrambleKind::SimpleOM:
        return "simple-om";
    case vortan::ScrambleKind::KeyedCS:
        return "keyed-cs";
    case vortan::ScrambleKind::KeyedOM:
        return "keyed-om";
    }
    return "?";
}

const char* PathName(vortan::CodePath path)
{
    return path == vortan::CodePath::Avx2 ? "avx2" : "portable";
}

const char* DirectionName(vortan::JobDirection direction)
{
    return direction == vortan::JobDirection::Scramble ? "scramble" : "unscramble";
}

// One 1 MiB chunk transformed in place per iteration. The state carries over between iterations
// as it would between the chunks of one long file.
void BM_TransformChunk(benchmark::State& state, vortan::ScrambleKind kind, vortan::JobDirection direction,
                       std::size_t keyLength, vortan::CodePath path)
{
    std::vector<std::uint8_t> data = RandomBytes(ChunkSize, 1);
    const vortan::Key key(keyLength == 0 ? std::string() : RandomKeyBytes(keyLength, 2));
    vortan::TransformState transformState;
    for (auto _ : state) {
        vortan::TransformChunk(transformState, kind, direction, key, data.data(), data.size(), path);
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(ChunkSize));
}

// Building the tables of a key of the longest length the dialogs allow; a job does this once.
void BM_KeyConstruction(benchmark::State& state)
{
    const std::string bytes = RandomKeyBytes(vortan::MaxKeyLength, 3);
    for (auto _ : state) {
        vortan::Key key(bytes);
        benchmark::DoNotOptimize(key);
    }
}

void RegisterAll()
{
    const vortan::ScrambleKind kinds[] = {vortan::ScrambleKind::SimpleCS, vortan::ScrambleKind::SimpleOM,
                                          vortan::ScrambleKind::KeyedCS, vortan::ScrambleKind::KeyedOM};
    const vortan::JobDirection directions[] = {vortan::JobDirection::Scramble, vortan::JobDirection::Unscramble};
    std::vector<vortan::CodePath> paths;
    for (const vortan::CodePath path : {vortan::CodePath::Portable, vortan::CodePath::Avx2}) {
        if (vortan::IsCodePathSupported(path)) {
            paths.push_back(path);
        }
    }
    for (const vortan::ScrambleKind kind : kinds) {
        std::vector<std::size_t> keyLengths = {0};
        if (vortan::IsKeyedKind(kind)) {
            keyLengths = {ShortKeyLength, vortan::MaxKeyLength};
        }
        for (const vortan::JobDirection direction : directions) {
            for (const std::size_t keyLength : keyLengths) {
                for (const vortan::CodePath path : paths) {
                    std::string name = std::string("TransformChunk/") + KindName(kind) + "/" + DirectionName(direction);
                    if (keyLength != 0) {
                        name += "/key:" + std::to_string(keyLength);
                    }
                    name += std::string("/") + PathName(path);
                    benchmark::RegisterBenchmark(name.c_str(), BM_TransformChunk, kind, direction, keyLength, path);
                }
            }
        }
    }
    benchmark::RegisterBenchmark("Key/construct/length:2500", BM_KeyConstruction);
}

} // namespace

int main(int argc, char** argv)
{
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
