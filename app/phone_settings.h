// The phone's one configuration record: proxy, registrar, identity, local transport, dial history,
// digest credentials and codec order, kept in the per-user profile store. The password part of each
// credential is stored protected; in the record it is plain, for the user agent.
#pragma once

#include "app/platform/profile_store.h"
#include "app/platform/secret_protector.h"

#include <array>
#include <cstdint>
#include <string>

class PhoneSettings {
  public:
    static constexpr int kSlots = 10;
    // Proxy and registrar address until the user sets one.
    static constexpr const char* kBuiltInAddress = "127.0.0.1";
    using Slots = std::array<std::string, kSlots>;

    // An empty record that loads from and saves to store, protecting passwords with secrets. Both are
    // borrowed and must outlive the record.
    PhoneSettings(ProfileStore& store, const SecretProtector& secrets);

    // Fills the record from the store; missing values take their defaults, which name localIp (the
    // machine's address). A password that cannot be read becomes empty, with a status line.
    void Load(const std::string& localIp);
    // Writes every setting and all thirty list slots, empty ones included, passwords protected.
    void Save();
    // Records a dialled URI (an exact duplicate or an empty URI is ignored) and writes its slot at once:
    // the lowest empty slot while there is one, then slots 1, 2, ..., 9, 0, 1, ... in turn.
    void AddHistory(const std::string& uri);
    // Removes credential slot from the packed list: later entries move down one slot. False when
    // slot is not below CredentialCount.
    bool DeleteCredential(int slot);

    int Use_Proxy = 0;
    std::string Proxy_IP;
    int Proxy_Port = 0;
    int Proxy_TCP = 0; // proxy transport: 1 for TCP, 0 for UDP
    int Use_Registrar = 0;
    std::string Registrar_IP;
    int Registrar_Port = 0;
    int Expire_Time = 0;
    std::string Display_Name;
    std::string Username;
    std::string Contact_Addr;
    std::string Public_Addr;
    std::string Local_IP;
    int Local_TCP = 0; // local transport: 1 for TCP, 0 for UDP
    int Local_Port = 0;
    std::string Local_Host; // no setting fills it: the application puts the machine's host name here

    Slots History;             // dialled URIs; gaps only while the list fills
    uint16_t HistoryCount = 0; // non-empty slots at Load; keeps growing past 10 as the ring turns
    Slots Credential;          // "realm:user id:password", packed into slots 0 to CredentialCount - 1
    uint16_t CredentialCount = 0;
    Slots Codec; // codec names, packed into slots 0 to CodecCount - 1
    uint16_t CodecCount = 0;

  private:
    std::string ReadCredential(int slot);
    std::string StoredCredential(int slot);

    ProfileStore& store_;
    const SecretProtector& secrets_;
};
