// In-place operations on NUL-terminated texts.
#pragma once

// A new copy (free with free()), or null for null.
char* cStrDup(const char* text);
// Removes leading and trailing white space in place; returns text (null stays null).
char* cStrTrim(char* text);
// out holding the upper-case copy, or null when text or out is null or size cannot hold it.
char* cStrToUpper(const char* text, char* out, int size);
// 0 when equal ignoring case, else -1 or 1 by the order of the upper-case forms; -1 when either is null.
int cStrICmp(const char* a, const char* b);
// As cStrICmp over the first n characters.
int cStrNICmp(const char* a, const char* b, int n);
// Adds a double quote before and after, in place (the buffer needs room for two more characters).
// Null for null or a text longer than 1021 characters.
char* cStrQuote(char* text);
// In place: skips leading spaces and one leading double quote, cuts trailing white space and one
// trailing double quote. Null for null or a text of 1024 characters or more.
char* cStrUnquote(char* text);
// out holding the decimal text of value, or null when out is null, size is negative or it does not fit.
char* cStrFromInt(int value, char* out, int size);
