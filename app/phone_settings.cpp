/*
 * Moves the phone's settings between the fields of PhoneSettings and a ProfileStore of sections
 * and keys. Load reads each field with a built-in default, counts the history entries and packs
 * the credential and codec lists. Save writes every field back inside one BeginUpdate/EndUpdate
 * batch and prints one line if any write failed. Credential entries are held in plain form in
 * memory: their password part is opened through SecretProtector on load and protected again on
 * save. AddHistory writes its one slot straight to the store.
 */
#include "app/phone_settings.h"

#include "adt/c_str.h"
#include "app/credential_entry.h"
#include "cx/debug_print.h"

#include <algorithm>
#include <utility>

namespace {

// Any slots past these initialisers are null, which Load turns into an empty codec.
const char* const kDefaultCodecs[PhoneSettings::kSlots] = {"G711 u-law", "G711 a-law", "G729", "GSM"};

std::string slotKey(const char* prefix, int slot) {
    return prefix + std::to_string(slot);
}

// The match is case-insensitive: "tcp" or "TCP" gives 1, and any other text, empty included, means
// UDP. Save writes the value back as "TCP" or "UDP".
int transportFlag(const std::string& text) {
    return cStrICmp(text.c_str(), "tcp") == 0 ? 1 : 0;
}
const char* transportText(int tcp) {
    return tcp ? "TCP" : "UDP";
}

// Moves the non-empty slots to the front, in order; returns how many there are.
uint16_t pack(PhoneSettings::Slots& slots) {
    // stable_partition keeps the original order: {"a", "", "b", ""} becomes {"a", "b", "", ""} and
    // the function returns 2.
    auto end =
        std::stable_partition(slots.begin(), slots.end(), [](const std::string& s) { return !s.empty(); });
    return static_cast<uint16_t>(end - slots.begin());
}

std::string passwordStatus(int slot, const std::string& realm, const std::string& reason) {
    // The slot is shown one-based, so slot 0 reads as credential 1.
    return "[PhoneSettings] The password of credential " + std::to_string(slot + 1) + " (realm \"" + realm +
           "\") " + reason;
}

} // namespace

PhoneSettings::PhoneSettings(ProfileStore& store, const SecretProtector& secrets)
    : store_(store), secrets_(secrets) {}

void PhoneSettings::Load(const std::string& localIp) {
    const std::string contact = "sip:ua1@" + localIp + ":5060";

    Use_Proxy = store_.ReadInt("Proxy", "Use_Proxy", 0);
    Proxy_IP = store_.ReadString("Proxy", "Proxy_IP", kBuiltInAddress);
    Proxy_Port = store_.ReadInt("Proxy", "Proxy_Port", 5060);
    Proxy_TCP = transportFlag(store_.ReadString("Proxy", "Proxy_Transport", "UDP"));
    Use_Registrar = store_.ReadInt("Registrar", "Use_Registrar", 0);
    Registrar_IP = store_.ReadString("Registrar", "Registrar_IP", kBuiltInAddress);
    Registrar_Port = store_.ReadInt("Registrar", "Registrar_Port", 5060);
    Expire_Time = store_.ReadInt("Registrar", "Expire_Time", 3600);
    Display_Name = store_.ReadString("User_Info", "Display_Name", "KIV USER");
    Username = store_.ReadString("User_Info", "Username", "ua1");
    Contact_Addr = store_.ReadString("User_Info", "Contact_Addr", contact);
    Public_Addr = store_.ReadString("User_Info", "Public_Addr", contact);
    Local_IP = store_.ReadString("Local_Settings", "Local_IP", localIp);
    Local_TCP = transportFlag(store_.ReadString("Local_Settings", "Transport", "UDP"));

    HistoryCount = 0;
    for (int i = 0; i < kSlots; ++i) {
        History[i] = store_.ReadString("History", slotKey("URL#", i), "");
        // History is counted but not packed, so its empty slots stay where they are.
        if (!History[i].empty()) ++HistoryCount;
    }
    // The credential and codec lists are read packed, so that no entry hides behind an empty slot.
    for (int i = 0; i < kSlots; ++i)
        Credential[i] = ReadCredential(i);
    CredentialCount = pack(Credential);
    for (int i = 0; i < kSlots; ++i)
        Codec[i] =
            store_.ReadString("Codec", slotKey("Codec#", i), kDefaultCodecs[i] ? kDefaultCodecs[i] : "");
    CodecCount = pack(Codec);

    Local_Port = store_.ReadInt("Local_Settings", "Local_Port", 5060);
}

void PhoneSettings::Save() {
    bool ok = true;
    // Each write runs before ok is tested, so one failed write does not skip the writes after it.
    // ok ends up false if any of them failed.
    auto putInt = [&](const char* section, const std::string& key, int value) {
        ok = store_.WriteInt(section, key, value) && ok;
    };
    auto putText = [&](const char* section, const std::string& key, const std::string& value) {
        ok = store_.WriteString(section, key, value) && ok;
    };

    store_.BeginUpdate();
    putInt("Proxy", "Use_Proxy", Use_Proxy);
    putText("Proxy", "Proxy_IP", Proxy_IP);
    putInt("Proxy", "Proxy_Port", Proxy_Port);
    putText("Proxy", "Proxy_Transport", transportText(Proxy_TCP));
    putInt("Registrar", "Use_Registrar", Use_Registrar);
    putText("Registrar", "Registrar_IP", Registrar_IP);
    putInt("Registrar", "Registrar_Port", Registrar_Port);
    putInt("Registrar", "Expire_Time", Expire_Time);
    putText("User_Info", "Display_Name", Display_Name);
    putText("User_Info", "Username", Username);
    putText("User_Info", "Contact_Addr", Contact_Addr);
    putText("User_Info", "Public_Addr", Public_Addr);
    putText("Local_Settings", "Transport", transportText(Local_TCP));
    putText("Local_Settings", "Local_IP", Local_IP);
    putInt("Local_Settings", "Local_Port", Local_Port);
    for (int i = 0; i < kSlots; ++i)
        putText("History", slotKey("URL#", i), History[i]);
    for (int i = 0; i < kSlots; ++i)
        putText("Credential", slotKey("Credential#", i), StoredCredential(i));
    for (int i = 0; i < kSlots; ++i)
        putText("Codec", slotKey("Codec#", i), Codec[i]);
    // EndUpdate's result is folded into ok as well.
    ok = store_.EndUpdate() && ok;

    if (!ok) DebugPrint("[PhoneSettings] The settings could not be saved.");
}

void PhoneSettings::AddHistory(const std::string& uri) {
    // An empty dial string is no address; recording it would only blank a slot of a full list.
    if (uri.empty()) return;
    // A URI already in the list is not added again.
    if (std::find(History.begin(), History.end(), uri) != History.end()) return;

    int slot = -1;
    // While the list has room, the first empty slot is used. Once the list is full, HistoryCount
    // keeps growing past kSlots and count % kSlots picks the slot. The first overflow brings the
    // count to kSlots + 1 and replaces slot 1, so slot 0 is replaced last in each round.
    if (HistoryCount < kSlots) {
        auto empty = std::find(History.begin(), History.end(), std::string());
        if (empty != History.end()) slot = static_cast<int>(empty - History.begin());
    }
    ++HistoryCount;
    if (slot < 0) slot = HistoryCount % kSlots;
    History[slot] = uri;
    // Only this slot is written to the store now; Save writes the whole list again later.
    store_.WriteString("History", slotKey("URL#", slot), uri);
}

bool PhoneSettings::DeleteCredential(int slot) {
    // The count is capped at kSlots so the shift stays inside the array. Removing slot 0 of three
    // moves slots 1 and 2 down, clears slot 2 and leaves a count of 2. This relies on the list
    // being packed.
    int count = std::min<int>(CredentialCount, kSlots);
    if (slot < 0 || slot >= count) return false;
    std::move(Credential.begin() + slot + 1, Credential.begin() + count, Credential.begin() + slot);
    Credential[count - 1].clear();
    --CredentialCount;
    return true;
}

// The entry of the slot as the record holds it: a protected password part is opened; an entry kept in
// the plain form is taken as it is.
std::string PhoneSettings::ReadCredential(int slot) {
    std::string stored = store_.ReadString("Credential", slotKey("Credential#", slot), "");
    size_t at = CredentialPasswordOffset(stored);
    // An entry with no password part, or one whose password is not in protected form, is returned
    // unchanged.
    if (at == std::string::npos || !SecretProtector::IsProtected(std::string_view(stored).substr(at)))
        return stored;

    std::string password;
    switch (secrets_.Unprotect(std::string_view(stored).substr(at), password)) {
    case SecretResult::SECRET_OK:
        break;
    case SecretResult::SECRET_NO_KEY:
        DebugPrint(passwordStatus(slot, SplitCredential(stored).realm,
                                  "cannot be read: the key file " + secrets_.KeyPath() +
                                      " is missing or unusable. Please enter the password again.")
                       .c_str());
        break;
    case SecretResult::SECRET_BAD_VALUE:
        DebugPrint(passwordStatus(slot, SplitCredential(stored).realm,
                                  "cannot be read: it is damaged or was protected with another key. Please "
                                  "enter the password again.")
                       .c_str());
        break;
    }
    // When opening fails, the password stays empty. The entry keeps its other parts without a
    // password, and the user is asked to enter it again.
    return stored.substr(0, at) + password;
}

// The entry of the slot as the store keeps it: the password part protected, never plain.
std::string PhoneSettings::StoredCredential(int slot) {
    const std::string& entry = Credential[slot];
    size_t at = CredentialPasswordOffset(entry);
    if (at == std::string::npos || at == entry.size()) return entry; // no password to hide

    std::string sealed;
    if (secrets_.Protect(std::string_view(entry).substr(at), sealed) == SecretResult::SECRET_OK)
        return entry.substr(0, at) + sealed;
    DebugPrint(
        passwordStatus(slot, SplitCredential(entry).realm,
                       "was not saved: the key file " + secrets_.KeyPath() + " cannot be read or made.")
            .c_str());
    // If protection fails, the entry is saved without its password part, never with the plain one.
    return entry.substr(0, at);
}
