#pragma once

#include <filesystem>

class DatWriter;
class SprWriter;

// Thing types over a sprite file, for the benchmarks that draw things: the
// sprite file in a scratch folder that the file system searches, the types
// read for version 1100, and the draw pools, all released again with the
// object.
class BenchThingAssets
{
public:
    BenchThingAssets(const SprWriter& sprites, const DatWriter& dat);
    ~BenchThingAssets();
    BenchThingAssets(const BenchThingAssets&) = delete;
    BenchThingAssets& operator=(const BenchThingAssets&) = delete;

private:
    std::filesystem::path m_dir;
};
