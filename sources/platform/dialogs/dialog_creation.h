// Making a dialog window and its controls from a template that has been read.
#pragma once

#include "dialog_template.h"

namespace qor::dialogs {

// The dialog, hidden when `modal` whatever its template says; null on failure (last error set).
HWND CreateFromLayout(HINSTANCE instance, const DialogLayout& layout, HWND parent, DLGPROC proc, LPARAM param,
                      bool modal);

// An in-memory template, read as far as its own counts say (ERROR_INVALID_DATA when malformed).
std::optional<DialogLayout> ReadInMemoryTemplate(LPCDLGTEMPLATE dialogTemplate);

// The template of a resource, read and checked against the resource's size.
std::optional<DialogLayout> LoadTemplate(HINSTANCE instance, LPCWSTR name);

}  // namespace qor::dialogs
