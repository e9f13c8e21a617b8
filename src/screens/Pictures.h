#pragma once

// Numbers into the main window's picture list (16 x 16). Numbers without a picture of their
// own draw nothing, as does any number past the list.
namespace Picture {
inline constexpr int ListSize = 191;
inline constexpr int Help = 0;
inline constexpr int Incoming = 1;
inline constexpr int Hold = 2;
inline constexpr int Agents = 3;
inline constexpr int Secure = 4;
inline constexpr int Exit = 5;
inline constexpr int Tag = 6;
inline constexpr int Web = 7;
inline constexpr int Send = 8;
inline constexpr int Back = 9;
inline constexpr int Receive = 10;
inline constexpr int Tagged = 11;
inline constexpr int Permitted = 12;
inline constexpr int Spam = 13;
inline constexpr int List = 14;
inline constexpr int Content = 15;
inline constexpr int Next = 16;
inline constexpr int Prev = 17;
inline constexpr int Delete = 18;
inline constexpr int Storage = 19;
inline constexpr int AddAddress = 20;
inline constexpr int RemoveAddress = 21;
inline constexpr int SelectAll = 22;
inline constexpr int UnselectAll = 23;
inline constexpr int Add = 24;
inline constexpr int Edit = 25;
inline constexpr int Save = 26;
inline constexpr int Ok = 27;
inline constexpr int Cancel = 28;
inline constexpr int Counter = 29;
inline constexpr int Topics = 30;
inline constexpr int Attachment = 90;
inline constexpr int Agent = 147;
inline constexpr int OutgoingAgent = 177;
inline constexpr int Pop3Server = 178;
// DisableLinks moves a picture this far past the list so that it vanishes.
inline constexpr int DisabledShift = 500;
} // namespace Picture
