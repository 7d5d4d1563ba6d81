// A REDAV application written in Lua: owns its sandboxed lua_State (closed in the destructor),
// loads the script file as text when made, and calls the script's global open, run and close.
// Failures end in the desktop's error box; the program carries on.
#pragma once

#include "redav/LuaSandbox.h"
#include "redav/SCMOSAPP.h"

#include <array>
#include <string>

class ScriptApp : public SCMOSAPP {
  public:
    explicit ScriptApp(const std::string& scriptPath, const ScriptLimits& limits = ScriptLimits{});
    ~ScriptApp() override;
    ScriptApp(const ScriptApp&) = delete;
    ScriptApp& operator=(const ScriptApp&) = delete;

    // Null only when not even an empty state fitted under the memory cap.
    lua_State* state() const { return L; }
    // Set once the script ran out of time or memory: its functions are not called again.
    bool stopped() const { return halted; }

  protected:
    void callScript(const char* name) override;

  private:
    // Reports a failed protected call; stops the script when a sandbox limit ended it.
    std::string takeError(int status);

    Sandbox sandbox; // the allocator's userdata: declared before, and outliving, L
    lua_State* L = nullptr;
    bool halted = false;
};

// The syntax-error box for a failed load: the message is "chunk:line: text"; the chunk is found
// by the path's last 10 characters (Lua shortens long chunk names from the left).
struct SyntaxErrorBox {
    std::string rest; // the message after the path and its ":"
    std::string line; // the line number, "" when the message has none
    std::string text;
    std::array<std::string, 8> lines;
};
SyntaxErrorBox syntaxErrorBox(const std::string& path, const std::string& message);

// The box for a failing or missing entry function.
std::array<std::string, 8> callErrorLines(const char* functionName);
