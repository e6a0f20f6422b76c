// A Swing window whose words are given only as names on the accessibility bus (labels and the
// cells of a table), and a text area scrolled in a pane of five lines. Started by the source
// launcher with the ATK bridge.
import java.awt.BorderLayout;
import java.awt.FlowLayout;
import javax.swing.JFrame;
import javax.swing.JLabel;
import javax.swing.JPanel;
import javax.swing.JScrollPane;
import javax.swing.JTable;
import javax.swing.JTextArea;
import javax.swing.JTextField;
import javax.swing.SwingUtilities;

public class SwingForm {
  public static void main(String[] args) throws Exception {
    SwingUtilities.invokeAndWait(() -> {
      JPanel fields = new JPanel(new FlowLayout());
      fields.add(new JLabel("Name:"));
      fields.add(new JTextField("Ada", 12));
      fields.add(new JLabel("status: idle"));
      String[][] rows = {{"apple", "3"}, {"pear", "5"}, {"plum", "7"}};
      JTextArea notes = new JTextArea(5, 30);
      for (int line = 1; line <= 60; ++line) notes.append("note " + line + "\n");
      JPanel panel = new JPanel(new BorderLayout());
      panel.add(new JScrollPane(notes), BorderLayout.SOUTH);
      panel.add(fields, BorderLayout.NORTH);
      panel.add(new JScrollPane(new JTable(rows, new String[] {"Fruit", "Count"})),
          BorderLayout.CENTER);
      JFrame frame = new JFrame("Swing form");
      frame.setContentPane(panel);
      frame.setSize(420, 340);
      frame.setLocation(60, 60);
      frame.setVisible(true);
    });
  }
}
