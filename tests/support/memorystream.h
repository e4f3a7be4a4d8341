#pragma once

#include <memory>
#include <string>

class FileStream;

// A read stream over bytes in memory, as a cached file reads.
std::shared_ptr<FileStream> memoryStream(const std::string& bytes, std::string name = "memory");
