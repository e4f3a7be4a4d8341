#pragma once

#include <memory>

class FileStream;
class ResourceManager;

using FileStreamPtr = std::shared_ptr<FileStream>;
