#pragma once
#include <nlohmann/json.hpp>

// The --dump snapshot: the scene, every live object with its fields, the open
// screens and every stored setting.
nlohmann::json MakeDump();
