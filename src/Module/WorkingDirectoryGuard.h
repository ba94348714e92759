#pragma once
// Restores the process's working directory when it goes out of scope, on every way out of the scope
// that changed it, and logs "MOD INFO: Reverted current path to <path>".
#include <filesystem>

class WorkingDirectoryGuard {
public:
    explicit WorkingDirectoryGuard(std::filesystem::path saved) : m_saved(std::move(saved)) {}
    ~WorkingDirectoryGuard();
    WorkingDirectoryGuard(const WorkingDirectoryGuard&) = delete;
    WorkingDirectoryGuard& operator=(const WorkingDirectoryGuard&) = delete;

private:
    std::filesystem::path m_saved;
};
