// placeholder so the library has a source
namespace noimd::calc {}
