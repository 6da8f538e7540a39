#pragma once

#include <utility>

// Forms, tool windows and stored procedures register themselves by name
// with a static object beside their definition, run when the binary that
// holds them is loaded. Every folder is linked as object files, so no such
// object is dropped. The registries are function-local statics, made on
// first use, so the order in which files are initialised does not matter.
//     VIDROL_AT_LOAD(registerSomething, { registerX(...); });
namespace ui {

struct LoadTimeRegistration {
    template <typename F>
    explicit LoadTimeRegistration(F&& registration)
    {
        std::forward<F>(registration)();
    }
};

} // namespace ui

#define VIDROL_AT_LOAD(id, ...) static const ::ui::LoadTimeRegistration id([] __VA_ARGS__)
