#pragma once

namespace qm {

// Without TZ, the C library looks at /etc/localtime again on every local-time
// conversion (a stat, often a re-read): sorting or loading a large vault made
// millions of them. Naming the same file in TZ once keeps the zone the system
// has, read once per run; a TZ the user set is left as it is.
void pinLocalTimeZone();

}  // namespace qm
