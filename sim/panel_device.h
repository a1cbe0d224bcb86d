// The simulated panel's memory: its file store, 64 KiB of program memory and 27 bytes of constants.
#pragma once

#include "device/constants.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

class PanelDevice {
public:
    static constexpr int ProgramSize = 65536;
    static constexpr int ConstantsSize = 27;
    static constexpr int DefaultCapacity = 16384;
    static constexpr int MaxCapacity = 65535;
    // The file count travels in one byte.
    // Smallest stored-file header: type, total size, L = 0, data size.
    static constexpr int MinHeaderSize = 7;

    using Constants = std::array<std::uint8_t, ConstantsSize>;

    // An empty store, zero constants and zeroed program memory. capacity is clamped to 0..65535.
    explicit PanelDevice(int capacity = DefaultCapacity);
    // Four stored files, one of each known type, and the constants of a panel in service.
    static PanelDevice Demo(int capacity = DefaultCapacity);
    // Another panel in service, as a moved cable finds it: another identifier, time zone and files.
    static PanelDevice OtherDemo(int capacity = DefaultCapacity);
    // A store of `count` small year plans (as many as fit), zero constants: a full table to list.
    static PanelDevice WithYearPlans(int count, int capacity = DefaultCapacity);

    int capacity() const { return capacity_; }
    int fileCount() const { return int(files_.size()); }
    // The whole stored file: header, then data; its size is the file's total size.
    const QByteArray& fileBytes(int index) const { return files_[index]; }
    std::uint16_t fileType(int index) const;
    // The name bytes (Windows-1251) as the stored header holds them, cut at the end of the file.
    QByteArray fileName(int index) const;
    int usedSpace() const;
    int freeSpace() const;
    // What the panel answers to GetFreeSpace: its free space, or more on a panel that overstates it.
    int reportedFreeSpace() const;

    // Faults of a damaged panel. It reports this many bytes more free space than it has, so an upload
    // that passes the host's test is refused by AddFile, which it acknowledges all the same.
    void setFreeSpaceOverstated(int bytes) { overstated_ = bytes; }
    // It acknowledges RemoveFile without removing anything.
    void setRemovalsIgnored(bool ignored) { removalsIgnored_ = ignored; }

    // Adds a new last file from its header (type, total size, L, name, data size); the rest of the
    // file reads as erased flash until written. False, and nothing changed, when the header is
    // malformed or the file does not fit.
    bool AddFile(std::span<const std::uint8_t> header);
    // Stores data into the newest file at offset (counted from the start of its header); bytes past
    // the file's end are ignored. False when there is no file.
    bool WriteFileData(int offset, std::span<const std::uint8_t> data);
    bool RemoveFile(int index);
    void EraseFiles();

    // Bytes past the end of program memory are ignored.
    void WriteProgram(int offset, std::span<const std::uint8_t> data);
    // True when program memory holds data at offset; bytes past its end are not compared.
    bool ProgramHolds(int offset, std::span<const std::uint8_t> data) const;
    const QByteArray& program() const { return program_; }

    const Constants& constants() const { return constants_; }
    void setConstants(const Constants& c) { constants_ = c; }

    // The state file's form: files, constants and program memory, binary as base64.
    QJsonObject toJson() const;
    // Replaces files, constants and program memory; nullopt with a reason when the object is damaged.
    static std::optional<PanelDevice> fromJson(const QJsonObject& state, int capacity, QString* error);

private:
    struct StockedFile;
    // The given files stored in order, the constants set, program memory erased.
    static PanelDevice Stocked(int capacity, std::span<const StockedFile> files, const Constants& c);

    int capacity_;
    QList<QByteArray> files_;
    QByteArray program_;
    Constants constants_{};
    int overstated_ = 0;
    bool removalsIgnored_ = false;
};

// A stored-file header as the host builds it, the name made odd-length with a trailing blank.
QByteArray MakeFileHeader(std::uint16_t type, const QByteArray& name1251, int dataSize);
