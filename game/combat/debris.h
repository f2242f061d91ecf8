#pragma once
// Marks a piece of a shattered block once it flies loose; a TNT crate it touches explodes.
#include "engine/core/component.h"

class Debris : public engine::ComponentBase<Debris> {};
