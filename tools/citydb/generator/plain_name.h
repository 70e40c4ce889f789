// Names in plain letters: "Zürich" -> "Zurich", "Kraków" -> "Krakow", "Łódź" -> "Lodz",
// "Büsingen am Hochrhein" -> "Busingen am Hochrhein", "Sant Julià de Lòria" -> "Sant Julia de Loria".
#pragma once

#include <string>

// The name with every Latin letter that carries marks (or a Latin ligature or special letter)
// written in plain ASCII letters, and typographic quotes and dashes as their ASCII kin; "" when
// the name is plain already or holds letters of another script, which have no plain spelling here.
std::u16string PlainLetters(const std::u16string& name);

// Lower-case plain letters, the form two names are compared in ("" for names of other scripts).
std::u16string FoldedName(const std::u16string& name);
