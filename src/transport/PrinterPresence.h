// Whether the printer is reachable: the transport owns the answer; its channel asks it and
// reports what it finds through these calls.
#pragma once

namespace transport {

class PrinterPresence {
  public:
    virtual bool IsPresent() const = 0;
    virtual void MarkFound() = 0;
    virtual void MarkLost() = 0;

  protected:
    ~PrinterPresence() = default;
};

}  // namespace transport
