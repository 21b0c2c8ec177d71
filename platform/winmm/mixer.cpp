// The mixer functions over the mixer model, and their test controls.
#include <algorithm>
#include <cstring>

#include "platform/winmm/mixer_model.h"

namespace platform::winmm {
namespace {

using Hold = std::lock_guard<std::mutex>;

// Clears the whole field first and copies at most size - 1 bytes, so the result is terminated even
// when cut: a 20-character name in a 16-byte field keeps its first 15. The size must be at least
// 1.
void CopyName(char* out, std::size_t size, const std::string& name) {
  std::memset(out, 0, size);
  std::memcpy(out, name.data(), std::min(name.size(), size - 1));
}

// The object a query names: an open handle, or device 0 by number.
bool ValidObject(HMIXEROBJ object, DWORD flags) {
  // Without a device even a handle is refused. A handle counts as valid while it is in the model's
  // set, so one that was closed, or opened before the model was rebuilt, fails here.
  MixerModel& m = Model();
  if (!m.device) return false;
  if (flags & MIXER_OBJECTF_HMIXER) return m.handles.count(static_cast<HMIXER>(object)) != 0;
  return reinterpret_cast<std::uintptr_t>(object) == 0;
}

void FillLine(const MixerLineModel& line, DWORD destination, DWORD source, bool isSource,
              MIXERLINEA* out) {
  // The caller's structure is both query and answer. Its stated size is saved before the clear and
  // put back after it, and the indexes arrive by value, so the clear can't wipe them.
  const DWORD size = out->cbStruct;
  std::memset(out, 0, sizeof *out);
  out->cbStruct = size;
  out->dwDestination = destination;
  out->dwSource = isSource ? source : 0;
  out->dwLineID = line.id;
  out->fdwLine = MIXERLINE_LINEF_ACTIVE | (isSource ? MIXERLINE_LINEF_SOURCE : 0);
  out->dwComponentType = line.component;
  out->cChannels = 2;
  out->cConnections = static_cast<DWORD>(line.sources.size());
  out->cControls = static_cast<DWORD>(line.controls.size());
  CopyName(out->szShortName, sizeof out->szShortName, line.shortName);
  CopyName(out->szName, sizeof out->szName, line.name);
  CopyName(out->Target.szPname, sizeof out->Target.szPname, "Virtual Mixer");
}

void FillControl(const MixerControlModel& c, MIXERCONTROLA* out) {
  std::memset(out, 0, sizeof *out);
  out->cbStruct = sizeof *out;
  out->dwControlID = c.id;
  out->dwControlType = c.type;
  CopyName(out->szShortName, sizeof out->szShortName, c.shortName);
  CopyName(out->szName, sizeof out->szName, c.name);
  out->Bounds.dwMinimum = 0;
  out->Bounds.dwMaximum = c.type == MIXERCONTROL_CONTROLTYPE_VOLUME ? 65535 : 1;
  // A volume has 65536 steps because both ends of 0 to 65535 count; any other control is treated
  // as a switch with bounds 0 and 1.
  out->Metrics.cSteps = c.type == MIXERCONTROL_CONTROLTYPE_VOLUME ? 65536 : 0;
}

// Shared by the get and set calls. The control is looked up before the channel fields are checked,
// so an unknown identifier gives MIXERR_INVALCONTROL even when those fields are wrong too. On
// success *control points into the model and is good only while the lock is held.
MMRESULT CheckDetails(const MIXERCONTROLDETAILS* d, MixerControlModel** control) {
  if (!d || d->cbStruct < sizeof *d || !d->paDetails) return MMSYSERR_INVALPARAM;
  MixerLineModel* line = nullptr;
  *control = FindControl(d->dwControlID, &line);
  if (!*control) return MIXERR_INVALCONTROL;
  if (d->cbDetails < sizeof(MIXERCONTROLDETAILS_UNSIGNED) || d->cMultipleItems != 0 ||
      d->cChannels < 1 || d->cChannels > 2)
    return MMSYSERR_INVALPARAM;
  return MMSYSERR_NOERROR;
}

}  // namespace
}  // namespace platform::winmm

using namespace platform::winmm;

UINT mixerGetNumDevs() {
  Hold hold(ModelLock());
  return Model().device ? 1 : 0;
}

// Handles are made from a counter shifted left by four, giving 0x10, 0x20 and so on: they are not
// null and can't be mistaken for device number 0. Once the pointer itself is accepted, the output
// is nulled before the other checks, so a failed open leaves a null handle.
MMRESULT mixerOpen(LPHMIXER mixer, UINT device, DWORD_PTR, DWORD_PTR, DWORD) {
  Hold hold(ModelLock());
  MixerModel& m = Model();
  if (!mixer) return MMSYSERR_INVALPARAM;
  *mixer = nullptr;
  if (!m.device || device != 0) return MMSYSERR_BADDEVICEID;
  if (m.failOpen) return MMSYSERR_NODRIVER;
  *mixer = reinterpret_cast<HMIXER>(m.nextHandle++ << 4);
  m.handles.insert(*mixer);
  return MMSYSERR_NOERROR;
}

MMRESULT mixerClose(HMIXER mixer) {
  Hold hold(ModelLock());
  // The erase count tells whether the handle was open, so closing it a second time gives
  // MMSYSERR_INVALHANDLE.
  return Model().handles.erase(mixer) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

MMRESULT mixerGetDevCapsA(UINT_PTR device, LPMIXERCAPSA caps, UINT size) {
  Hold hold(ModelLock());
  MixerModel& m = Model();
  // The argument may be a device number or an open handle cast to an integer. Handles start at
  // 0x10, so the two readings don't clash.
  const bool handle = m.handles.count(reinterpret_cast<HMIXER>(device)) != 0;
  if (!m.device || (device != 0 && !handle)) return MMSYSERR_BADDEVICEID;
  if (!caps || size < sizeof *caps) return MMSYSERR_INVALPARAM;
  if (m.failCaps) return MMSYSERR_NODRIVER;
  std::memset(caps, 0, sizeof *caps);
  caps->vDriverVersion = 0x0100;
  CopyName(caps->szPname, sizeof caps->szPname, "Virtual Mixer");
  caps->cDestinations = static_cast<DWORD>(m.destinations.size());
  return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineInfoA(HMIXEROBJ object, LPMIXERLINEA line, DWORD flags) {
  Hold hold(ModelLock());
  if (!ValidObject(object, flags)) return MMSYSERR_INVALHANDLE;
  if (!line || line->cbStruct < sizeof *line) return MMSYSERR_INVALPARAM;
  std::vector<MixerLineModel>& dsts = Model().destinations;
  // The low four bits pick the kind of query; the bit that says the object is a handle lies above
  // them and was used by ValidObject.
  switch (flags & 0xF) {
    case MIXER_GETLINEINFOF_DESTINATION:
      if (line->dwDestination >= dsts.size()) return MIXERR_INVALLINE;
      FillLine(dsts[line->dwDestination], line->dwDestination, 0, false, line);
      return MMSYSERR_NOERROR;
    case MIXER_GETLINEINFOF_SOURCE: {
      if (line->dwDestination >= dsts.size()) return MIXERR_INVALLINE;
      const MixerLineModel& dst = dsts[line->dwDestination];
      // The source index is relative to its destination, so it is checked against that
      // destination's own list.
      if (line->dwSource >= dst.sources.size()) return MIXERR_INVALLINE;
      FillLine(dst.sources[line->dwSource], line->dwDestination, line->dwSource, true, line);
      return MMSYSERR_NOERROR;
    }
    case MIXER_GETLINEINFOF_LINEID: {
      DWORD d = 0, s = 0;
      const MixerLineModel* found = FindLine(line->dwLineID, &d, &s);
      if (!found) return MIXERR_INVALLINE;
      // FindLine reports the destination index for source lines as well, so comparing addresses
      // tells them apart: if the line found is not the destination itself, it is one of its
      // sources.
      FillLine(*found, d, s, found != &dsts[d], line);
      return MMSYSERR_NOERROR;
    }
    default: return MMSYSERR_INVALPARAM;
  }
}

MMRESULT mixerGetLineControlsA(HMIXEROBJ object, LPMIXERLINECONTROLSA controls, DWORD flags) {
  Hold hold(ModelLock());
  if (!ValidObject(object, flags)) return MMSYSERR_INVALHANDLE;
  if (!controls || controls->cbStruct < sizeof *controls || !controls->pamxctrl ||
      controls->cbmxctrl < sizeof(MIXERCONTROLA))
    return MMSYSERR_INVALPARAM;
  // Steps through the array by the caller's element size, which may be larger than this structure,
  // so entries land where the caller expects them.
  const auto at = [&](DWORD i) {
    return reinterpret_cast<MIXERCONTROLA*>(reinterpret_cast<char*>(controls->pamxctrl) +
                                            std::size_t{i} * controls->cbmxctrl);
  };
  switch (flags & 0xF) {
    case MIXER_GETLINECONTROLSF_ALL: {
      const MixerLineModel* line = FindLine(controls->dwLineID);
      if (!line) return MIXERR_INVALLINE;
      // The caller must ask for exactly as many controls as the line has, a number it can get from
      // cControls in mixerGetLineInfoA. A line without controls is refused as well.
      if (controls->cControls != line->controls.size() || line->controls.empty())
        return MMSYSERR_INVALPARAM;
      for (DWORD i = 0; i < controls->cControls; ++i) FillControl(line->controls[i], at(i));
      return MMSYSERR_NOERROR;
    }
    case MIXER_GETLINECONTROLSF_ONEBYID: {
      MixerLineModel* line = nullptr;
      const MixerControlModel* c = FindControl(controls->dwControlID, &line);
      if (!c) return MIXERR_INVALCONTROL;
      // A query by control identifier needs no line from the caller; the owning line is written
      // back instead.
      controls->dwLineID = line->id;
      FillControl(*c, at(0));
      return MMSYSERR_NOERROR;
    }
    case MIXER_GETLINECONTROLSF_ONEBYTYPE: {
      const MixerLineModel* line = FindLine(controls->dwLineID);
      if (!line) return MIXERR_INVALLINE;
      // The first control of the wanted type answers the query; later ones of that type are not
      // reported.
      for (const MixerControlModel& c : line->controls) {
        if (c.type != controls->dwControlType) continue;
        FillControl(c, at(0));
        return MMSYSERR_NOERROR;
      }
      return MIXERR_INVALCONTROL;
    }
    default: return MMSYSERR_INVALPARAM;
  }
}

MMRESULT mixerGetControlDetailsA(HMIXEROBJ object, LPMIXERCONTROLDETAILS details, DWORD flags) {
  Hold hold(ModelLock());
  if (!ValidObject(object, flags)) return MMSYSERR_INVALHANDLE;
  if ((flags & 0xF) != MIXER_GETCONTROLDETAILSF_VALUE) return MMSYSERR_INVALPARAM;
  MixerControlModel* control = nullptr;
  if (const MMRESULT r = CheckDetails(details, &control)) return r;
  // The model keeps one value per control, so a request for two channels gets the same number
  // twice, cbDetails bytes apart.
  for (DWORD i = 0; i < details->cChannels; ++i) {
    auto* out = reinterpret_cast<MIXERCONTROLDETAILS_UNSIGNED*>(
        static_cast<char*>(details->paDetails) + std::size_t{i} * details->cbDetails);
    out->dwValue = control->value;
  }
  return MMSYSERR_NOERROR;
}

MMRESULT mixerSetControlDetails(HMIXEROBJ object, LPMIXERCONTROLDETAILS details, DWORD flags) {
  Hold hold(ModelLock());
  if (!ValidObject(object, flags)) return MMSYSERR_INVALHANDLE;
  if ((flags & 0xF) != MIXER_SETCONTROLDETAILSF_VALUE) return MMSYSERR_INVALPARAM;
  MixerControlModel* control = nullptr;
  if (const MMRESULT r = CheckDetails(details, &control)) return r;
  // One value for all channels; the model keeps one value per control.
  const DWORD value = static_cast<const MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails)->dwValue;
  const DWORD maximum = control->type == MIXERCONTROL_CONTROLTYPE_VOLUME ? 65535 : 1;
  // Out-of-range values are refused before the model changes, so a failed call leaves both the
  // control and the gains as they were.
  if (value > maximum) return MIXERR_INVALVALUE;
  control->value = value;
  // Runs while the lock is still held, because ApplyGains reads the model and takes no lock of its
  // own.
  ApplyGains();
  return MMSYSERR_NOERROR;
}

namespace platform::testing {
namespace {

// Finds the volume of the index-th line of a component type, counting from 0 over each destination
// followed by its sources. With the two-wave-out topology, index 1 of the wave-out type gives
// "Wave Out 2". The caller must hold the model lock.
MixerControlModel* VolumeOf(DWORD componentType, int index) {
  for (MixerLineModel& dst : Model().destinations) {
    std::vector<MixerLineModel*> lines{&dst};
    for (MixerLineModel& src : dst.sources) lines.push_back(&src);
    for (MixerLineModel* line : lines) {
      // The index goes down only when the type matches, because the first test short-circuits;
      // other lines don't use up a count.
      if (line->component != componentType || index-- > 0) continue;
      for (MixerControlModel& c : line->controls)
        if (c.type == MIXERCONTROL_CONTROLTYPE_VOLUME) return &c;
      // The line asked for exists but has no volume, so the search ends rather than moving on to
      // another line of that type.
      return nullptr;
    }
  }
  return nullptr;
}

}  // namespace

// Rebuilding also forgets the open handles, so a handle from before this call is no longer
// accepted.
void SetMixerTopology(MixerTopology topology, std::uint32_t volume) {
  Hold hold(ModelLock());
  BuildModel(topology, volume);
}

std::uint32_t MixerVolume(DWORD componentType, int index) {
  Hold hold(ModelLock());
  const MixerControlModel* c = VolumeOf(componentType, index);
  // A missing control and a volume of zero both read as 0.
  return c ? c->value : 0;
}

void SetMixerVolume(DWORD componentType, std::uint32_t value, int index) {
  Hold hold(ModelLock());
  // Unlike mixerSetControlDetails, this lowers too large a value to 65535 instead of refusing it,
  // and ignores a missing control.
  if (MixerControlModel* c = VolumeOf(componentType, index)) c->value = std::min(value, 65535u);
  ApplyGains();
}

int OpenMixerHandles() {
  Hold hold(ModelLock());
  // Counts handles opened and not yet closed since the model was last built.
  return static_cast<int>(Model().handles.size());
}

}  // namespace platform::testing
