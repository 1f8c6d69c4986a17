#pragma once
// An engine with the standard services (App::Runtime), held like a pointer so that a fixture can
// end one and start another: holder.Make(config); holder->Find(...); holder.reset().
#include <memory>

#include "app/runtime.hpp"

class EngineHolder {
public:
    /// Ends the current engine (its scene first), then starts a new one.
    void Make(const App::RuntimeConfig& config) {
        runtime_.reset();
        runtime_ = std::make_unique<App::Runtime>(config);
    }
    void reset() { runtime_.reset(); }
    explicit operator bool() const { return runtime_ != nullptr; }
    Engine* operator->() const { return &runtime_->engine(); }
    Engine& operator*() const { return runtime_->engine(); }
    Engine* get() const { return runtime_ ? &runtime_->engine() : nullptr; }
    App::Runtime& runtime() const { return *runtime_; }

private:
    std::unique_ptr<App::Runtime> runtime_;
};
