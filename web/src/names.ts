// "Names from the image": the enemy tables' entries named by the names the
// image holds, as the enemy window's "Read Names from ROM?" lists them,
// instead of by the enemy list. The core reads the names and keeps them in
// step with the image; this box only asks for them.
import type { Core } from './core';

export interface NameEvents {
  // the entry names changed: the grid reads them again
  changed(): void;
  refuse(message: string): void;
}

export class ImageNamesBox {
  constructor(
    private readonly core: Core,
    private readonly box: HTMLInputElement,
    private readonly events: NameEvents,
  ) {
    box.addEventListener('change', () => {
      this.follow();
      events.changed();
    });
  }

  // Another image was opened: its names, if they are shown.
  imageOpened(): void {
    if (!this.box.checked) return;
    this.follow();
    if (!this.box.checked) this.events.changed();
  }

  // Shows the names when the box is ticked; names that cannot be read are
  // refused with the core's reason, and the box is cleared again.
  private follow(): void {
    const answer = this.core.showImageNames(this.box.checked);
    if (answer.ok) return;
    this.box.checked = false;
    this.events.refuse(answer.reason);
  }
}
