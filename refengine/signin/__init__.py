"""The browser sign-in: the confirmation page served on a port of its own, and the browser
opened on it without waiting. It imports only the HTTP plumbing of the engine."""
