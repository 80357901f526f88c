#pragma once
// The icons of res/ are compiled into the GUI library; a static library's resources must be
// registered by a call before first use. Safe to call any number of times.
void EnsureResources();
