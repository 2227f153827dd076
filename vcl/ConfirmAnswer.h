#pragma once

namespace vcl {

/// The confirmation box's answers: "&Yes", "&No" and "Cancel" (also Escape and the close box).
enum class ConfirmAnswer { Yes, No, Cancel };

}  // namespace vcl
