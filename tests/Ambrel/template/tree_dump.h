// A one-line text form of a compiled template tree, so tests can state a whole tree at once.
//   block {a b}   empty statement ;   keyword (name args... body)   operator (op left right)
//   declaration (decl name statement)   assignment (= name value)   string "text"
//   variable name, map entry name[index]   Boolean true/false
#pragma once

#include <string>

class CTemplateNode;

std::string DumpTemplateTree(const CTemplateNode* node);
