// The ini module: one open file at a time, read whole into memory; lookups take a default.
// Also `location`, which builds a path from the current directory a number of levels up.
#pragma once

#include <map>
#include <string>

namespace Quenda {

struct IniValue {
    std::string text;
    double number = 0.0;
    bool isNumber = false;
};

struct IniData {
    std::string path;
    bool changed = false;
    std::map<std::string, std::map<std::string, IniValue>> sections;
};

// The module-wide open file (exposed for tests).
IniData& iniData();

void ini_open(const std::string& path);
std::string ini_read_string(const std::string& section, const std::string& key, const std::string& def);
double ini_read_real(const std::string& section, const std::string& key, double def);
void ini_close();

// Parses ini text into `data` as ini_open does after reading the file.
void iniParse(const std::string& text, IniData& data);

std::string location(const std::string& file, int levelsUp);

} // namespace Quenda
