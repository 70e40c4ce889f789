// How a request's header pairs and form fields are written for the wire.
#pragma once

#include "http/name_value_pairs.h"

#include <string>

// "Name: value" lines joined by CR LF: the given pairs, then the form content type.
CString BuildHeaderBlock(const NAME_VALUE_LIST* headers);
// name=value pairs joined by '&', each unit written as itself (letters, digits, '-', '_'),
// '+' for a blank, or '%' and two hexadecimal digits of its low byte.
std::string EncodeFormFields(const NAME_VALUE_LIST* fields);
