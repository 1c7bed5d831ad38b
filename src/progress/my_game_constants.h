// MyGameConstants: the name of every key the game stores its progress under, and the cash ledger.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace df {

class PrefsStore;

class MyGameConstants {
public:
    static constexpr std::string_view weaponsPref = "Weapons";
    static constexpr std::string_view currentLevelPref = "SelectedLevelPrefs";
    static constexpr std::string_view unlockedLevelPref = "UnlockedLevelsPrefs";
    static constexpr std::string_view fxVolume = "savedVolume";
    static constexpr std::string_view musicVolume = "savedMusicVolume";
    static constexpr std::string_view healthFactor = "HealthmultiplyFactor";
    static constexpr std::string_view gernadesQuantity = "GernadesGiven";
    static constexpr std::string_view cashPref = "cashEarned";
    // The balance the last getCash() read; 0 until the first call.
    static inline std::int32_t cash = 0;
    // 1 once the first run's starting cash has been granted.
    static constexpr std::string_view defaultCash = "DefaultCash";
    static constexpr std::string_view totalCoinsEarned = "totalCoinsEarned";
    static constexpr std::string_view RobotSelectionFirstTime = "RobotSelectionFirstTime";
    static constexpr std::string_view textureEquipped = "textureEquipped";
    static constexpr std::string_view equippedWeapon = "equippedWeapon";
    static constexpr std::string_view textureNo = "textureNo";
    static constexpr std::string_view robot1 = "robot1";
    static constexpr std::string_view robot2 = "robot2";
    static constexpr std::string_view robot3 = "robot3";
    static constexpr std::string_view prev_robot = "robot";
    static constexpr std::string_view characterPrefs = "characterPrefs";
    static constexpr std::string_view characterSelection = "characterSelection";
    static constexpr std::string_view charcterUnlocked = "CharacterUnlocked";

    // Cash a first run starts with.
    static constexpr std::int32_t kStartingCash = 10;

    // The current balance. The first call ever grants the starting cash; later calls read the stored
    // balance into `cash` and show it on the main menu's cash labels when the menu is up.
    static int getCash();
    // Stores a new balance as it is: no sign check, `cash` and the labels stay as they were.
    static void SetCash(int cashParam);
    // Stores the balance plus cashParam; the labels show the balance from before the change.
    static void AddCash(int cashParam);
    static void SetCharacterUnlocked(int characterNo, int val);
    static int GetCharacterUnlocked(int characterNo);

    // Keys made of a base name and decimal numbers, without separators.
    static std::string numberedKey(std::string_view base, int number);
    // "Weapons3": the weapon in slot 3.
    static std::string weaponKey(int slot);
    // "Weapons3textureEquipped": the texture the weapon in slot 3 wears.
    static std::string weaponTextureEquippedKey(int slot);
    // "Weapons3textureNo2": texture 2 of the weapon in slot 3.
    static std::string weaponTextureKey(int slot, int texture);
    // "CharacterUnlocked2".
    static std::string characterUnlockedKey(int characterNo);

    // The running game's store; the ledger reads and writes through it. Null unbinds.
    static void bindStore(PrefsStore* store);
    // Aborts with a message when no store is bound: the ledger has nowhere to keep cash.
    static PrefsStore& store();
    // Called by getCash() with the balance, to refresh the main menu's cash labels. The main menu sets
    // it while its controller exists and clears it (with an empty function) when it goes.
    static void setCashLabelRefresh(std::function<void(int)> hook);
};

} // namespace df
