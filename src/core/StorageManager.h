// A single-instance manager with no state of its own; other code reaches storage through it.
#pragma once

#include "core/Singleton.h"

class StorageManager : public BaseUtils::Singleton<StorageManager> {};
