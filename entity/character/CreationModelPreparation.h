#pragma once
// Models prepared before a character entity exists: a placed object that is about to spawn a
// character hands the character's cached model files to the entity manager's render model
// request list under the creation's request id, so that the render models are built on the
// game's workers and the character's animation component adopts them when it binds its files.
// Main thread.
struct EntityCreateInfo;

// For each named model of the creation's cached file set (body, face, head, option) that the
// resource cache has, a render model request under (request id, model slot). False when the
// file set is not cached or nothing was requested.
bool PrepareCreationModels(const EntityCreateInfo& info);
// True when the creation's file set is cached and a render model of one of its named models has
// been built for the creation.
bool AreCreationModelsPrepared(const EntityCreateInfo& info);
