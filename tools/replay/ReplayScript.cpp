// Script parsing, key names, state paths and comparisons.
#include "tools/replay/ReplayScript.h"

#include <SFML/Window/Keyboard.hpp>

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace replay {

namespace {

// Strips spaces, tabs and carriage returns from both ends, so lines from files with CRLF endings
// parse like the others. An all-blank string gives an empty result.
std::string trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return std::string();
    std::size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// True only when strtol consumes every character, so "12" and "-3" pass while "12x", "1.5" and a
// lone "-" fail. The empty string is rejected before strtol sees it.
bool isInteger(const std::string& s) {
    if (s.empty()) return false;
    char* end = nullptr;
    std::strtol(s.c_str(), &end, 10);
    return *end == 0;
}

// Inclusive lower and upper bounds on how many arguments a driver command takes.
struct Arity {
    const char* name;
    int min, max;
};
// Commands the driver itself knows; others are handed to the program.
const Arity kArity[] = {{"seed", 1, 1}, {"wait", 1, 1},  {"down", 1, 1},  {"up", 1, 1},
                        {"tap", 1, 1},  {"type", 1, 99}, {"click", 2, 2}, {"shot", 1, 1},
                        {"state", 1, 1}, {"expect", 3, 3}, {"quit", 0, 0}};

} // namespace

// Numbers lines from 1, counting blank and comment lines, so messages point at the line as
// written. Stops at the first bad line; commands from earlier lines stay appended to out.
bool parseScript(const std::string& text, std::vector<Command>& out, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        std::string line = trim(raw);
        // A '#' only starts a comment at the beginning of the trimmed line; elsewhere it is part
        // of the arguments.
        if (line.empty() || line[0] == '#') continue;
        Command c;
        c.line = number;
        // The name is the first word. rest keeps everything after it with its inner spacing, so
        // `type` can send the text exactly as written.
        std::size_t space = line.find_first_of(" \t");
        c.name = line.substr(0, space);
        c.rest = space == std::string::npos ? std::string() : trim(line.substr(space));
        std::istringstream words(c.rest);
        std::string w;
        if (c.name == "expect") {
            // The value may hold spaces: PATH OP VALUE...
            std::string path, op;
            // Path and operator are single words, and getline takes the remainder. For example,
            // "expect title == Main Menu" gives the args title, == and "Main Menu".
            words >> path >> op;
            std::string value;
            std::getline(words, value);
            value = trim(value);
            // Empty parts are not pushed, so an expect that is too short has fewer than three args
            // and fails the arity check below.
            if (!path.empty()) c.args.push_back(path);
            if (!op.empty()) c.args.push_back(op);
            if (!value.empty()) c.args.push_back(value);
        } else {
            while (words >> w) c.args.push_back(w);
        }
        // Names missing from kArity skip this check and reach the program's hooks with whatever
        // words they have.
        for (const Arity& a : kArity) {
            if (c.name != a.name) continue;
            int n = static_cast<int>(c.args.size());
            if (n < a.min || n > a.max) {
                error = "line " + std::to_string(number) + ": wrong number of arguments for '" + c.name + "'";
                return false;
            }
        }
        // Indexing args[0] is sound because the arity check above already required exactly one
        // argument.
        if ((c.name == "wait" || c.name == "seed") && !isInteger(c.args[0])) {
            error = "line " + std::to_string(number) + ": '" + c.name + "' takes a whole number";
            return false;
        }
        if (c.name == "click" && !(isInteger(c.args[0]) && isInteger(c.args[1]))) {
            error = "line " + std::to_string(number) + ": 'click' takes two whole numbers";
            return false;
        }
        // Key names are checked while parsing, so a misspelt key fails before the replay starts.
        if ((c.name == "down" || c.name == "up" || c.name == "tap") && keyFromName(c.args[0]) < 0) {
            error = "line " + std::to_string(number) + ": unknown key '" + c.args[0] + "'";
            return false;
        }
        if (c.name == "expect") {
            const std::string& op = c.args[1];
            if (op != "==" && op != "!=" && op != "<" && op != ">" && op != "contains") {
                error = "line " + std::to_string(number) + ": unknown comparison '" + op + "'";
                return false;
            }
        }
        out.push_back(std::move(c));
    }
    return true;
}

// Matching is case-sensitive. The named keys are tried first, so "Up" means the arrow key.
// Otherwise a single uppercase letter or digit is offset from A or Num0; for example, "K" gives A
// + 10. Lowercase "k" gives -1.
int keyFromName(const std::string& name) {
    using K = sf::Keyboard;
    static const std::pair<const char*, int> named[] = {
        {"Left", K::Left},       {"Right", K::Right}, {"Up", K::Up},       {"Down", K::Down},
        {"Escape", K::Escape},   {"Enter", K::Enter}, {"Backspace", K::Backspace}, {"Space", K::Space}};
    for (const auto& [n, k] : named)
        if (name == n) return k;
    if (name.size() == 1) {
        char c = name[0];
        if (c >= 'A' && c <= 'Z') return K::A + (c - 'A');
        if (c >= '0' && c <= '9') return K::Num0 + (c - '0');
    }
    return -1;
}

// Both cases of a letter map to the same key, because only the key is produced and Shift is not.
// Characters outside this set, such as '!', give -1.
int keyFromChar(char c) {
    using K = sf::Keyboard;
    if (c >= 'a' && c <= 'z') return K::A + (c - 'a');
    if (c >= 'A' && c <= 'Z') return K::A + (c - 'A');
    if (c >= '0' && c <= '9') return K::Num0 + (c - '0');
    switch (c) {
    case ' ': return K::Space;
    case '.': return K::Period;
    case ',': return K::Comma;
    case ';': return K::Semicolon;
    case '/': return K::Slash;
    case '\\': return K::Backslash;
    case '\'': return K::Quote;
    case '[': return K::LBracket;
    case ']': return K::RBracket;
    case '-': return K::Hyphen;
    case '=': return K::Equal;
    case '`': return K::Tilde;
    default: return -1;
    }
}

// Walks the dotted path one part at a time. Objects are indexed by key, and arrays by a
// whole-number part within bounds; anything else ends the walk with nullopt. For {"found":[7,8]},
// "found.1" gives 8 and both "found.2" and "found.x" give nullopt.
std::optional<nlohmann::json> lookup(const nlohmann::json& state, const std::string& path) {
    const nlohmann::json* node = &state;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t dot = path.find('.', start);
        std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (node->is_object()) {
            auto it = node->find(part);
            if (it == node->end()) return std::nullopt;
            node = &*it;
        } else if (node->is_array() && isInteger(part)) {
            long index = std::strtol(part.c_str(), nullptr, 10);
            if (index < 0 || static_cast<std::size_t>(index) >= node->size()) return std::nullopt;
            node = &(*node)[static_cast<std::size_t>(index)];
        } else {
            return std::nullopt;
        }
        // The last part has no dot after it, so the walk ends here once it has been resolved.
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    // Returns a copy of the node, so the result does not refer into state.
    return *node;
}

// Turns the expected text into JSON. true, false and null become literals, and text inside double
// quotes becomes the string inside them. Text that strtod reads entirely becomes a number, and
// anything else stays as the raw text. So 3 becomes the number 3, while "3" in quotes becomes the
// string 3.
static nlohmann::json parseValue(const std::string& text) {
    if (text == "true") return true;
    if (text == "false") return false;
    if (text == "null") return nullptr;
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    char* end = nullptr;
    double number = std::strtod(text.c_str(), &end);
    if (!text.empty() && *end == 0) return number;
    return text;
}

bool compare(const std::optional<nlohmann::json>& actual, const std::string& op, const std::string& expectedText,
             std::string& error) {
    nlohmann::json expected = parseValue(expectedText);
    // On failure the message shows the actual value as compact JSON, or "(absent)" when the path
    // was missing.
    std::string shown = actual ? actual->dump() : std::string("(absent)");
    auto fail = [&]() {
        error = "got " + shown;
        return false;
    };
    // For contains, a string actual is searched for a substring and an object is checked for a
    // key. An array passes when an element equals the parsed value or, for string elements, equals
    // the raw text. So "contains 5" matches both 5 and "5" in an array.
    if (op == "contains") {
        if (!actual) return fail();
        if (actual->is_string()) {
            std::string needle = expected.is_string() ? expected.get<std::string>() : expectedText;
            return actual->get<std::string>().find(needle) != std::string::npos ? true : fail();
        }
        if (actual->is_array()) {
            for (const auto& e : *actual)
                if (e == expected || (e.is_string() && e.get<std::string>() == expectedText)) return true;
            return fail();
        }
        if (actual->is_object())
            return actual->contains(expected.is_string() ? expected.get<std::string>() : expectedText) ? true : fail();
        return fail();
    }
    // An absent value equals only null. Two numbers compare as doubles, so 3 equals 3.0. A string
    // actual is compared with the quoted contents or the raw text, so "== 42" holds for the string
    // "42". Other types use JSON equality.
    bool equal;
    if (!actual)
        equal = expected.is_null();
    else if (actual->is_number() && expected.is_number())
        equal = actual->get<double>() == expected.get<double>();
    else if (actual->is_string())
        equal = actual->get<std::string>() == (expected.is_string() ? expected.get<std::string>() : expectedText);
    else
        equal = *actual == expected;
    if (op == "==") return equal ? true : fail();
    if (op == "!=") return !equal ? true : fail();
    // < and > need a number on both sides. An absent path or a non-number gets this message rather
    // than the plain "got" one.
    if (!actual || !actual->is_number() || !expected.is_number()) {
        error = "'" + op + "' compares numbers; got " + shown;
        return false;
    }
    double a = actual->get<double>(), b = expected.get<double>();
    bool ok = op == "<" ? a < b : a > b;
    return ok ? true : fail();
}

} // namespace replay
