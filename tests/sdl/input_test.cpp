// The merged snapshot: short key taps, and controllers plugged in and out (SDL virtual joysticks).
#include "platform/sdl_input.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Snapshot = std::array<uint8_t, KEY_STATE_SIZE>;

class InputTest : public ::testing::Test {
protected:
    // Initialising the game controller subsystem also brings up the joystick and event subsystems
    // that Pump and the virtual devices rely on.
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError(); }

    void TearDown() override {
        // The input is closed while SDL is still initialised, and only then is SDL shut down.
        input.Close();
        SDL_Quit();
    }

    // Hands every pending event to the input, as the message pump does.
    void Pump() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            input.HandleEvent(event);
        }
    }

    Snapshot Read() {
        Snapshot keys;
        // The snapshot is filled with 7 so that any entry Read leaves unwritten shows as 7 instead
        // of passing as 0.
        keys.fill(7);
        input.Read(keys.data());
        return keys;
    }

    static void PushKeyDown(SDL_Scancode code) {
        SDL_Event event{};
        // Only a key-down is pushed and no key-up follows. The key can therefore reach the
        // snapshot only through the event that HandleEvent receives.
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.scancode = code;
        SDL_PushEvent(&event);
    }

    SdlInput input;
};

TEST_F(InputTest, NothingHeldGivesAnEmptySnapshot) {
    Pump();
    const Snapshot keys = Read();
    for (int i = 0; i < KEY_STATE_SIZE; ++i) {
        EXPECT_EQ(keys[i], 0) << i;
    }
}

// A press and release that both fall between two snapshots is still seen once.
TEST_F(InputTest, TapShorterThanAFrameShowsInOneSnapshot) {
    PushKeyDown(SDL_SCANCODE_Z);
    PushKeyDown(SDL_SCANCODE_ESCAPE);
    Pump();
    const Snapshot first = Read();
    EXPECT_EQ(first[KEY_Z], 1);
    EXPECT_EQ(first[KEY_ESCAPE], 1);
    EXPECT_EQ(first[KEY_X], 0);
    // A second Read with no new events must show the tapped keys released. A tap is reported in
    // one snapshot only.
    const Snapshot second = Read();
    EXPECT_EQ(second[KEY_Z], 0);
    EXPECT_EQ(second[KEY_ESCAPE], 0);
}

TEST_F(InputTest, ControllerPluggedInActsAsKeysUntilUnplugged) {
    // The virtual device has every controller axis and button and no hats. It is typed as a game
    // controller so SDL can map it.
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    // Pumping delivers the device-added event, which gives the input its chance to open the
    // controller.
    Pump();
    ASSERT_TRUE(SDL_IsGameController(device));
    SDL_Joystick* stick = SDL_JoystickOpen(device);
    ASSERT_NE(stick, nullptr);

    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    // A maps to KEY_Z. A left stick at -30000 is well past the dead zone, so it maps to KEY_LEFT.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -30000);
    // SDL_JoystickUpdate turns the virtual values into events, and the next Pump hands those to
    // the input.
    SDL_JoystickUpdate();
    Pump();
    Snapshot keys = Read();
    EXPECT_EQ(keys[KEY_Z], 1);
    EXPECT_EQ(keys[KEY_LEFT], 1);
    EXPECT_EQ(keys[KEY_RIGHT], 0);

    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
    // At -8000 the stick is below the 16384 dead-zone edge used by the keymap, so no direction is
    // held.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -8000);
    SDL_JoystickUpdate();
    Pump();
    keys = Read();
    EXPECT_EQ(keys[KEY_Z], 0);
    EXPECT_EQ(keys[KEY_LEFT], 0) << "inside the dead zone";

    const SDL_JoystickID instance = SDL_JoystickInstanceID(stick);
    // The lookup succeeds here because the input still holds an open controller for this instance.
    EXPECT_NE(SDL_GameControllerFromInstanceID(instance), nullptr);
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(device);
    Pump();
    // After the device is detached and its removal event is pumped, the lookup returns null only
    // if the input has closed its controller.
    EXPECT_EQ(SDL_GameControllerFromInstanceID(instance), nullptr) << "the input let go of it";
    keys = Read();
    EXPECT_EQ(keys[KEY_Z], 0);
}

}  // namespace
