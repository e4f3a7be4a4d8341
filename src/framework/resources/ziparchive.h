#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

// Packing named byte strings into a ZIP archive held in a string, and
// unpacking such an archive (given as bytes or as a file of the virtual file
// system) into names and contents, without touching the disk.
//
// The input comes from scripts and, through them, from downloads, so both
// directions hold to fixed limits and are all-or-nothing: any fault logs one
// error line and the caller gets an empty result, never a part of one.
namespace ZipArchive {

// Entry name -> contents. Unpacked names are "/" + the normalised name.
using Files = std::map<std::string, std::string>;

constexpr size_t kMaxEntries = 512;
constexpr size_t kMaxEntrySize = 16777216;
constexpr size_t kMaxTotalSize = 33554432;
constexpr size_t kMaxPathLength = 4095;

// How decompressArchive reaches the virtual file system when its input names
// a file rather than holding the archive.
struct FileSource
{
    std::function<bool(const std::string& path)> fileExists;
    // Throws (e.g. stdext::exception) with the file system's error text.
    std::function<std::string(const std::string& path)> readFileContents;
};

// The archive's bytes, or an empty string on failure (or for no files).
std::string createArchive(const Files& files);

// Every file entry under "/" + its normalised name; empty on failure.
Files decompressArchive(std::string_view input, const FileSource& source);

}
