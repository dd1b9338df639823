#pragma once

#include "ClapExtensions.h"

namespace orvo::velunor::clap
{

/** One of the host's extensions, or nothing when the host does not offer it. */
template <typename Extension>
const Extension* hostExtension (const clap_host_t& host, const char* id)
{
    return host.get_extension != nullptr ? static_cast<const Extension*> (host.get_extension (&host, id)) : nullptr;
}

/** A line in the host's log, when the host keeps one. [thread-safe] */
inline void logToHost (const clap_host_t& host, clap_log_severity severity, const char* message)
{
    if (const auto* log = hostExtension<clap_host_log_t> (host, CLAP_EXT_LOG); log != nullptr && log->log != nullptr)
        log->log (&host, severity, message);
}

} // namespace orvo::velunor::clap
