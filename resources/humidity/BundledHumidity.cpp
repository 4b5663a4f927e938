// The library carries only the compiled-in humid_e.dat; this unit gives it an object of its own.
namespace BundledHumidity {
extern const int present;
const int present = 1;
} // namespace BundledHumidity
