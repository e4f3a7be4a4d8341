#pragma once

#include <memory>
#include <string>
#include <unordered_map>

class ZBMLNode;
class ZBMLDocument;
class ZBMLParser;
class ZBMLException;

using ZBMLNodePtr = std::shared_ptr<ZBMLNode>;
using ZBMLDocumentPtr = std::shared_ptr<ZBMLDocument>;
// Variable name to variable text, as defined with "&name: text".
using ZBMLVariables = std::unordered_map<std::string, std::string>;
