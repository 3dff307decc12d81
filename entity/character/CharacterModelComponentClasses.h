#pragma once
// Binds the managers of the character model subsystem's components (combat, behaviour modules,
// status, body layer switch, model sets) to their rows before an entity manager is made.
void RegisterCharacterModelComponentClasses();
