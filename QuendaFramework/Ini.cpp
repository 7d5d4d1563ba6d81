// Ini reading (and the unused writing side, kept for completeness of the format).
#include "QuendaFramework/Ini.h"

#include "QuendaFramework/platform/Platform.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace Quenda {

// One function-local IniData holds the state that ini_open fills, the readers query and ini_close
// writes back and clears.
IniData& iniData() {
    static IniData data;
    return data;
}

namespace {

// Only digits and dots count, so "-3" and "1e5" stay text. An empty value counts as numeric and
// reads as 0, and "1.2.3" reads as 1.2 through atof.
bool looksNumeric(const std::string& value) {
    for (char c : value)
        if (!((c >= '0' && c <= '9') || c == '.')) return false;
    return true;
}

void handleLine(const std::string& line, IniData& data, std::string& current) {
    if (line.empty()) return;
    // A bracketed line such as "[video]" makes "video" the current section. The section is created
    // even if it gets no keys, so ini_close still writes its header.
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
        current = line.substr(1, line.size() - 2);
        data.sections[current];
        return;
    }
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) return;
    std::string key = line.substr(0, eq);
    std::string value = line.substr(eq + 1);
    // At most one space is trimmed on each side: "a  =  b" gives key "a " and value " b".
    if (!key.empty() && key.back() == ' ') key.pop_back();
    if (!value.empty() && value.front() == ' ') value.erase(0, 1);
    auto& keys = data.sections[current];
    // Duplicates are dropped, and sections are not cleared before parsing. A key left over from an
    // earlier open without ini_close therefore keeps its old value.
    if (keys.count(key)) return; // the first value of a key wins
    IniValue v;
    if (looksNumeric(value)) {
        v.isNumber = true;
        v.number = std::atof(value.c_str());
    } else {
        v.text = value;
        // Text values are echoed to the console as they are stored; numbers are not.
        std::printf(" INI VARIABLE %s = %s\n", key.c_str(), value.c_str());
    }
    keys.emplace(key, v);
}

} // namespace

void iniParse(const std::string& text, IniData& data) {
    std::string current;
    // Keys that come before any header go into the section named by the empty string, which always
    // exists.
    data.sections[current];
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            // CR LF or a lone CR ends a line; a lone LF stays part of the line.
            handleLine(line, data, current);
            line.clear();
            // Skipping the LF stops a CR LF pair from ending two lines and producing an empty one.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // A last line with no line ending is still parsed.
    handleLine(line, data, current);
}

void ini_open(const std::string& path) {
    IniData& data = iniData();
    data.path = path;
    if (path.size() >= 7 && path.compare(path.size() - 7, 7, "o_o.ini") == 0) std::printf("TAPE DECK!\n");
    FILE* file = std::fopen(path.c_str(), "rb");
    // The path is already recorded when this fails. Existing sections stay as they were and
    // changed is not reset.
    if (!file) {
        std::printf("ini_close() : Unable to open .ini at location %s.\n", path.c_str());
        return;
    }
    data.changed = false;
    std::printf("~~~~INI READING: %s~~~~\n", path.c_str());
    std::string text;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    std::fclose(file);
    iniParse(text, data);
}

std::string ini_read_string(const std::string& section, const std::string& key, const std::string& def) {
    const IniData& data = iniData();
    auto s = data.sections.find(section);
    if (s == data.sections.end()) return def;
    auto k = s->second.find(key);
    // Type must match: a value stored as a number returns def when it is read as a string, and
    // ini_read_real does the reverse.
    if (k == s->second.end() || k->second.isNumber) return def;
    return k->second.text;
}

double ini_read_real(const std::string& section, const std::string& key, double def) {
    const IniData& data = iniData();
    auto s = data.sections.find(section);
    if (s == data.sections.end()) return def;
    auto k = s->second.find(key);
    if (k == s->second.end() || !k->second.isNumber) return def;
    return k->second.number;
}

void ini_close() {
    IniData& data = iniData();
    // The file is rewritten only when changed is set; ini_open clears it.
    if (data.changed) {
        FILE* file = std::fopen(data.path.c_str(), "wb");
        if (!file) {
            std::printf("ini_close() : Unable to open .ini at location %s.\n", data.path.c_str());
            return;
        }
        std::printf("~~~~INI WRITING: %s~~~~\n", data.path.c_str());
        for (const auto& [name, keys] : data.sections) {
            std::fprintf(file, "[%s]\r\n", name.c_str());
            for (const auto& [key, value] : keys) {
                if (!value.isNumber) {
                    std::fprintf(file, "%s = %s\r\n", key.c_str(), value.text.c_str());
                    std::printf(" INI VARIABLE %s = %s\n", key.c_str(), value.text.c_str());
                } else if (value.number == std::floor(value.number)) {
                    std::fprintf(file, "%s = %i\r\n", key.c_str(), static_cast<int>(value.number));
                } else {
                    std::fprintf(file, "%s = %f\r\n", key.c_str(), value.number);
                }
            }
        }
        std::fclose(file);
    }
    // Sections are dropped whether or not the write succeeded or happened at all.
    data.sections.clear();
    data.changed = false;
}

// The directory is scanned from the end, counting slashes. With "C:\a\b" normalised to "C:/a/b/",
// levelsUp 0 gives "C:/a/b/file" and 1 gives "C:/a/file". Asking for more levels than there are
// slashes returns an empty string.
std::string location(const std::string& file, int levelsUp) {
    std::string dir = platform::currentDirectory(256);
    for (char& c : dir)
        if (c == '\\') c = '/';
    dir += '/';
    std::printf("LOCATION = %s\n", dir.c_str());
    std::string result;
    int count = 0;
    for (std::size_t i = dir.size(); i-- > 0;) {
        if (dir[i] != '/') continue;
        ++count;
        std::string candidate = dir.substr(0, i + 1) + file;
        std::printf("DETECTED '/' | c = %i | i = %i | %s\n", count, static_cast<int>(i), candidate.c_str());
        if (count == levelsUp + 1) {
            result = candidate;
            break;
        }
    }
    std::printf("RETVAL = %s\n", result.c_str());
    return result;
}

} // namespace Quenda
