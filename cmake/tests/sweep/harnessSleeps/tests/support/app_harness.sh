# A helper of the harness that waits for nothing in particular.
let_it_be() {
  sleep 2
}
