// Placeholder so that the library has a translation unit before its classes land.
namespace {
[[maybe_unused]] constexpr int kPlaceholder = 0;
}
