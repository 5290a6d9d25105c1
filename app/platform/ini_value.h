// How the settings file writes a value after "key=" so that any text reads back unchanged.
//
// A text that a plain INI line would alter (one with a leading or trailing blank, a leading double
// quote, or a control character such as a line break) is written in double quotes with backslash
// escapes: \\ \" \n \r \t and \xHH for other control characters. Every other text is written as it is;
// "=", ";", "#", commas and quotes inside a value need nothing.
#pragma once

#include <string>
#include <string_view>

std::string iniValueEncode(std::string_view value);

// text without the blanks (spaces and tabs) around it.
std::string_view iniTrim(std::string_view text);

// The value of the text after "=": blanks around it are dropped and a quoted form is decoded (what
// follows its closing quote is ignored). A quoted form without its closing quote is taken as it stands.
std::string iniValueDecode(std::string_view text);
