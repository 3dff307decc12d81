#include "entity/components/CharacterComponent.h"

// Loose physics objects are pushed once the rigid-body component can take a velocity; until then
// a character walks through them.
void CharacterComponent::PushSmallObjects() {}
