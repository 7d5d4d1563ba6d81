// The per-frame rules around the room: the world step before the room's update (escape prompt,
// terminal cooldown, shake, the K key) and the world music step after it (room changes,
// ambient loops and which music plays at what volume in which room).
#pragma once

void worldStep();
void worldMusicStep();
