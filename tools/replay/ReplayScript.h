// Replay scripts: one command per line, '#' starts a comment.
//   seed N | wait N | down KEY | up KEY | tap KEY | type TEXT | click X Y | shot FILE
//   state FILE|- | expect PATH OP VALUE | quit | any command a program adds
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace replay {

struct Command {
    int line = 0;
    std::string name;
    std::vector<std::string> args;
    std::string rest; // everything after the name, as written (for `type`)
};

// Parses a script; on a malformed line returns false with "line N: message" in `error`.
bool parseScript(const std::string& text, std::vector<Command>& out, std::string& error);

// Key name (Left Right Up Down A K Escape Enter Backspace Space, A-Z, 0-9) → window key code,
// or -1 when unknown.
int keyFromName(const std::string& name);
// A typed character → window key code, or -1 when no key types it.
int keyFromChar(char c);

// Looks up a dotted path ("switches.ferry", "found.0") in the state; nullopt when absent.
std::optional<nlohmann::json> lookup(const nlohmann::json& state, const std::string& path);

// Evaluates `actual OP expected` (==, !=, <, >, contains). `expected` is the script's text:
// a number, true/false/null, or a string (quotes optional).
bool compare(const std::optional<nlohmann::json>& actual, const std::string& op, const std::string& expected,
             std::string& error);

} // namespace replay
