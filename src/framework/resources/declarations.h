/*
 * Forward declares resource classes, so headers can name them without their definitions.
 */
#pragma once

#include <memory>

class FileStream;
class ResourceManager;
class Module;
class ModuleManager;

using FileStreamPtr = std::shared_ptr<FileStream>;
using ModulePtr = std::shared_ptr<Module>;
