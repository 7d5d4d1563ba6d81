// Script applications: making the state, loading the file, protected calls of the entry
// functions and the two error boxes. Every call into Lua goes through lua_pcall of a C
// function, so even a global lookup that runs script code (a metatable on _G) is protected.
#include "redav/ScriptApp.h"

#include "redav/LuaApi.h"
#include "redav/REDAVDesktop.h"

#include <cctype>
#include <cstdio>

namespace {

// Opens the libraries, registers the API, loads the file at the path (text only) and runs it.
int loadAndRun(lua_State* L) {
    const char* path = static_cast<const char*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    openSandboxLibraries(L);
    registerLuaApi(L);
    if (luaL_loadfilex(L, path, "t") != LUA_OK) return lua_error(L);
    lua_call(L, 0, 0);
    return 0;
}

// Calls the global function of the name given as light userdata, with no arguments or results.
int callGlobal(lua_State* L) {
    const char* name = static_cast<const char*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    lua_getglobal(L, name);
    lua_call(L, 0, 0);
    return 0;
}

} // namespace

ScriptApp::ScriptApp(const std::string& scriptPath, const ScriptLimits& limits) {
    path = scriptPath;
    quitRequested = 0;
    native = 0;
    fullScreen = 0;
    desktop().titleBarShown = 0;

    sandbox.limits = limits;
    sandbox.owner = this;
    L = newSandboxState(sandbox);
    std::string message = "not enough memory";
    bool failed = true;
    if (L) {
        startBudget(L);
        // Pushing a C function and a light userdata allocates nothing, so cannot fail here.
        lua_pushcfunction(L, loadAndRun);
        lua_pushlightuserdata(L, const_cast<char*>(path.c_str()));
        const int status = lua_pcall(L, 1, 0, 0);
        failed = status != LUA_OK;
        if (failed) message = takeError(status);
        lua_sethook(L, nullptr, 0, 0);
    } else {
        halted = true;
    }
    if (!failed || desktop().dialog != 0) return;

    const SyntaxErrorBox box = syntaxErrorBox(path, message);
    std::printf("REST OF STRING = %s\n", box.rest.c_str());
    std::printf("SYNTAX ERROR AT LINE %s\n", box.line.c_str());
    std::printf("%s\n", box.text.c_str());
    for (int i = 0; i < 8; ++i)
        std::printf("ERRORLINE[%i] = %s\n", i, box.lines[i].c_str());
    desktop().showError(box.lines);
}

ScriptApp::~ScriptApp() {
    if (L) lua_close(L);
}

void ScriptApp::callScript(const char* name) {
    if (!L || halted) return;
    startBudget(L);
    lua_pushcfunction(L, callGlobal);
    lua_pushlightuserdata(L, const_cast<char*>(name));
    const int status = lua_pcall(L, 1, 0, 0);
    lua_sethook(L, nullptr, 0, 0);
    if (status == LUA_OK) return;
    const std::string message = takeError(status);
    if (desktop().dialog != 0) return; // one box at a time; later errors pass quietly
    std::printf("SCRIPT ERROR IN %s: %s\n", name, message.c_str());
    desktop().showError(callErrorLines(name));
}

std::string ScriptApp::takeError(int status) {
    // A script out of time or memory would fail the same way every frame: stop calling it.
    if (status == LUA_ERRMEM || sandbox.overBudget) halted = true;
    std::string message;
    const int type = lua_type(L, -1);
    if (type == LUA_TSTRING) {
        size_t size = 0;
        const char* data = lua_tolstring(L, -1, &size);
        message.assign(data, size);
    } else if (type == LUA_TNUMBER) {
        // Formatted here: lua_tostring would convert in place and may need memory.
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.14g", static_cast<double>(lua_tonumber(L, -1)));
        message = buffer;
    } else {
        message = std::string("(error object is a ") + lua_typename(L, type) + " value)";
    }
    lua_pop(L, 1);
    return message;
}

SyntaxErrorBox syntaxErrorBox(const std::string& path, const std::string& message) {
    SyntaxErrorBox box;
    const std::string name = (path.size() > 10 ? path.substr(path.size() - 10) : path) + ":";
    const size_t at = message.find(name);
    box.rest = at == std::string::npos ? message : message.substr(at + name.size());

    // "line: text"; a message without a line number (a missing file, no memory) is all text.
    size_t digits = 0;
    while (digits < box.rest.size() && std::isdigit(static_cast<unsigned char>(box.rest[digits])))
        ++digits;
    size_t textStart = 0;
    if (digits > 0 && digits < box.rest.size() && box.rest[digits] == ':') {
        box.line = box.rest.substr(0, digits);
        textStart = digits + 1;
    }
    while (textStart < box.rest.size() && box.rest[textStart] == ' ')
        ++textStart;
    box.text = box.rest.substr(textStart);

    box.lines[0] = "SYNTAX ERROR AT LINE";
    box.lines[1] = box.line + ":";
    for (size_t piece = 0; piece < 5 && piece * 20 < box.text.size(); ++piece)
        box.lines[3 + piece] = box.text.substr(piece * 20, 20);
    return box;
}

std::array<std::string, 8> callErrorLines(const char* functionName) {
    return {"ERROR ATTEMPTING TO", "CALL FUNCTION NAMED:", "", functionName, "",
            "UNABLE TO CONTINUE",  "EXECUTION OF PROGRAM", ""};
}
