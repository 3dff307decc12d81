#pragma once
// The storage layer's view of the GPU storage queues. This machine has no such device: the
// manager is never created, so every file decides the plain-file access mode and every read
// takes the positional/overlapped path. The answers below are the "no device" answers.
#include "platform/core/Result.h"

class DirectStorageManager;

// Null: no device, no manager.
inline DirectStorageManager* GetDirectStorageManager() { return nullptr; }
