// What a program offers the replay driver beyond the engine: its state as JSON, its own
// script commands, and seeding its random generator.
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace replay {

class Hooks {
  public:
    virtual ~Hooks() = default;
    // Adds the program's fields to the state (the driver fills frame, title, exitCode).
    virtual void describe(nlohmann::json&) {}
    // Runs a program-specific command. Returns false when the name is unknown; sets `error`
    // (and returns true) when the command is known but its arguments are wrong.
    virtual bool command(const std::string&, const std::vector<std::string>&, std::string&) { return false; }
    // Sets the program's random state (and the C library generator).
    virtual void seed(unsigned value);
};

// Supplied by the program linked into the driver.
std::unique_ptr<Hooks> createHooks();

} // namespace replay
