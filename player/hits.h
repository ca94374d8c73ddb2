// Enemy bullets against the ship: lives, invincibility and the game over.
#pragma once

void BulletsHitPlayer();
