// The driver's text between its wide strings (Windows paths, window texts) and the narrow ones of
// messages, logs and command lines: UTF-8 both ways.
#pragma once

#include <string>

std::string Narrow(const std::wstring& text);
std::wstring Widen(const std::string& text);
