/*
 * On destruction, sets the working directory back to the saved path, logs an error if that fails,
 * then logs whichever directory is now current.
 */
#include "Module/WorkingDirectoryGuard.h"

#include "Engine/Log.h"

WorkingDirectoryGuard::~WorkingDirectoryGuard() {
    std::error_code ec;
    std::filesystem::current_path(m_saved, ec);
    if (ec) Log("MOD ERROR: Could not revert current path to %s: %s\n", m_saved.c_str(), ec.message().c_str());
    const std::filesystem::path now = std::filesystem::current_path(ec);
    Log("MOD INFO: Reverted current path to %s\n", now.c_str());
}
