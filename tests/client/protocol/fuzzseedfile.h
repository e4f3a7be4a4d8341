#pragma once

// The seed files of the game protocol's fuzz targets, written by the
// disabled seed tests (run on demand with --gtest_also_run_disabled_tests)
// into the committed corpus: fuzz/corpus/<corpus>/<name>.

#include <support/buildpaths.h>

#include <filesystem>
#include <fstream>
#include <string_view>

// The seed's file, made afresh, its folder made where there is none.
inline std::ofstream seedFile(std::string_view corpus, std::string_view name)
{
    const std::filesystem::path folder = std::filesystem::path(sourceDirectory()) / "fuzz" / "corpus" / corpus;
    std::filesystem::create_directories(folder);
    return std::ofstream(folder / name, std::ios::binary | std::ios::trunc);
}
